# What the program carries inside itself: page scripts, pages and the web font. Each is embedded
# when its file exists (base/embedded.h declares them for the code that uses them).
set(ZORVEL_EMBED_SRC)
set(_zorvel_assets
  "zorvel_tab_shell_js=web/tab-shell.js"
  "zorvel_tab_shortcuts_js=web/tab-shortcuts.js"
  "zorvel_index_html=web/index.html"
  "zorvel_profile_html=web/profile.html"
  "zorvel_font_woff2=assets/ZorvelSansSC.woff2")
foreach(entry ${_zorvel_assets})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 sym)
  list(GET parts 1 file)
  if(EXISTS "${CMAKE_SOURCE_DIR}/${file}")
    zorvel_embed(ZORVEL_EMBED_SRC ${sym} ${file})
  endif()
endforeach()

# The fill bundle: its modules joined in their fixed order into one script (web/fill/join.mjs).
if(EXISTS "${CMAKE_SOURCE_DIR}/web/fill/join.mjs")
  find_program(NODE_EXECUTABLE node REQUIRED)
  set(ZORVEL_FILL_BUNDLE "${CMAKE_BINARY_DIR}/fill-bundle.js")
  add_custom_command(OUTPUT "${ZORVEL_FILL_BUNDLE}"
    COMMAND "${NODE_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/web/fill/join.mjs" "${ZORVEL_FILL_BUNDLE}"
    DEPENDS ${ZORVEL_FILL_MODULES} "${CMAKE_SOURCE_DIR}/web/fill/join.mjs"
    COMMENT "joining the fill bundle")
  add_custom_target(zorvel_fill_bundle ALL DEPENDS "${ZORVEL_FILL_BUNDLE}")
  zorvel_embed(ZORVEL_EMBED_SRC zorvel_fill_bundle_js "${ZORVEL_FILL_BUNDLE}")
  # Code that carries the bundle into tabs refers to it only when it is in the build.
  add_compile_definitions(ZORVEL_HAS_FILL_BUNDLE=1)
endif()

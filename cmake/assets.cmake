# What the program carries inside itself: page scripts, pages, the web font and the window's icons. Each is embedded
# when its file exists (base/embedded.h declares them for the code that uses them).
set(ZORVEL_EMBED_SRC)
set(_zorvel_assets
  "zorvel_tab_shell_js=web/tab-shell.js"
  "zorvel_tab_shortcuts_js=web/tab-shortcuts.js"
  "zorvel_index_html=web/index.html"
  "zorvel_font_woff2=assets/ZorvelSansSC.woff2"
  "zorvel_icon_16_png=assets/icons/16x16.png"
  "zorvel_icon_32_png=assets/icons/32x32.png"
  "zorvel_icon_48_png=assets/icons/48x48.png"
  "zorvel_icon_64_png=assets/icons/64x64.png"
  "zorvel_icon_128_png=assets/icons/128x128.png"
  "zorvel_icon_256_png=assets/icons/256x256.png")
foreach(entry ${_zorvel_assets})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 sym)
  list(GET parts 1 file)
  if(EXISTS "${CMAKE_SOURCE_DIR}/${file}")
    zorvel_embed(ZORVEL_EMBED_SRC ${sym} ${file})
  endif()
endforeach()

# The profile page is shown from a data: URL, so its hook URL names the service's origin outright.
# The page in the tree carries the default origin; the program embeds a copy in the build folder with
# the configured ZORVEL_SERVICE_ORIGIN written over that one literal (for the default build the copy
# is the page byte for byte). The literal must stand in the page exactly once, and the origin must be
# a plain origin, since it lands inside a script string.
if(EXISTS "${CMAKE_SOURCE_DIR}/web/profile.html")
  set(_zorvel_profile_hook "'https://www.zorveljobs.com/__profile_hook__'")
  if(NOT ZORVEL_SERVICE_ORIGIN MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?$")
    message(FATAL_ERROR "ZORVEL_SERVICE_ORIGIN is no plain origin: ${ZORVEL_SERVICE_ORIGIN}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/profile.html")
  # file(READ) drops the CR of each CR LF; the page's lines all end CR LF, so they are put back.
  file(READ "${CMAKE_SOURCE_DIR}/web/profile.html" _zorvel_page)
  string(REPLACE "\n" "\r\n" _zorvel_page "${_zorvel_page}")
  string(REPLACE "${_zorvel_profile_hook}" "" _zorvel_rest "${_zorvel_page}")
  string(LENGTH "${_zorvel_page}" _zorvel_len)
  string(LENGTH "${_zorvel_rest}" _zorvel_rest_len)
  string(LENGTH "${_zorvel_profile_hook}" _zorvel_hook_len)
  math(EXPR _zorvel_hits "(${_zorvel_len} - ${_zorvel_rest_len}) / ${_zorvel_hook_len}")
  if(NOT _zorvel_hits EQUAL 1)
    message(FATAL_ERROR "web/profile.html must hold ${_zorvel_profile_hook} exactly once (found ${_zorvel_hits})")
  endif()
  string(REPLACE "${_zorvel_profile_hook}" "'${ZORVEL_SERVICE_ORIGIN}/__profile_hook__'" _zorvel_page "${_zorvel_page}")
  file(WRITE "${CMAKE_BINARY_DIR}/profile.html.new" "${_zorvel_page}")
  file(COPY_FILE "${CMAKE_BINARY_DIR}/profile.html.new" "${CMAKE_BINARY_DIR}/profile.html" ONLY_IF_DIFFERENT)
  file(REMOVE "${CMAKE_BINARY_DIR}/profile.html.new")
  zorvel_embed(ZORVEL_EMBED_SRC zorvel_profile_html "${CMAKE_BINARY_DIR}/profile.html")
endif()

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
endif()

# What the program carries inside itself: page scripts, pages, the web font and the window's icons
# (base/embedded.h declares them for the code that uses them). Every one is part of the tree: a
# missing file stops the configuration.
set(ZORVEL_EMBED_SRC)
set(_zorvel_assets
  "zorvel_tab_shortcuts_js=web/tab-shortcuts.js"
  "zorvel_fill_page_world_js=web/fill/fill-page-world.js"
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
  zorvel_require_file("${file}")
  zorvel_embed(ZORVEL_EMBED_SRC ${sym} ${file})
endforeach()

# zorvel_embed_configured(<symbol> <file> <literal> <replacement> <origin> [CRLF])
# Embeds a copy of <file> made in the build folder with <literal> (which must stand in the file
# exactly once) replaced by <replacement>; for the default build the copy is the file byte for byte.
# <origin>, which lands inside a script string, must be a plain origin. CRLF: the file's lines all
# end CR LF (file(READ) drops the CR of each), so they are put back.
function(zorvel_embed_configured sym file literal replacement origin)
  zorvel_require_file("${file}")
  set(src "${CMAKE_SOURCE_DIR}/${file}")
  if(NOT origin MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?$")
    message(FATAL_ERROR "no plain origin for ${file}: ${origin}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
  file(READ "${src}" text)
  if("CRLF" IN_LIST ARGN)
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  string(REPLACE "${literal}" "" rest "${text}")
  string(LENGTH "${text}" len)
  string(LENGTH "${rest}" rest_len)
  string(LENGTH "${literal}" literal_len)
  math(EXPR hits "(${len} - ${rest_len}) / ${literal_len}")
  if(NOT hits EQUAL 1)
    message(FATAL_ERROR "${file} must hold ${literal} exactly once (found ${hits})")
  endif()
  string(REPLACE "${literal}" "${replacement}" text "${text}")
  get_filename_component(name "${file}" NAME)
  file(WRITE "${CMAKE_BINARY_DIR}/${name}.new" "${text}")
  file(COPY_FILE "${CMAKE_BINARY_DIR}/${name}.new" "${CMAKE_BINARY_DIR}/${name}" ONLY_IF_DIFFERENT)
  file(REMOVE "${CMAKE_BINARY_DIR}/${name}.new")
  zorvel_embed(ZORVEL_EMBED_SRC ${sym} "${CMAKE_BINARY_DIR}/${name}")
  set(ZORVEL_EMBED_SRC ${ZORVEL_EMBED_SRC} PARENT_SCOPE)
endfunction()

# The profile page is shown from a data: URL, so its hook URL names the service's origin outright.
zorvel_embed_configured(zorvel_profile_html web/profile.html
  "'https://www.zorveljobs.com/__profile_hook__'" "'${ZORVEL_SERVICE_ORIGIN}/__profile_hook__'"
  "${ZORVEL_SERVICE_ORIGIN}" CRLF)
# The tab-shell script names the career site's origin for its login banner.
zorvel_embed_configured(zorvel_tab_shell_js web/tab-shell.js
  "'https://career.zorvel-university.edu.cn'" "'${ZORVEL_CAREER_ORIGIN}'" "${ZORVEL_CAREER_ORIGIN}")

# The fill bundle: its modules joined in their fixed order into one script (web/fill/join.mjs).
zorvel_require_file(web/fill/join.mjs)
zorvel_require_file(web/fill/manifest.json)
find_program(NODE_EXECUTABLE node REQUIRED)
set(ZORVEL_FILL_BUNDLE "${CMAKE_BINARY_DIR}/fill-bundle.js")
# The end-to-end build hands its tabs a fixed applicant profile at the end of the bundle, the way
# every injection of the bundle ends, while no profile store stands behind the tabs.
set(ZORVEL_E2E_FILL_PROFILE "" CACHE FILEPATH "profile handed to the fill bundle in every tab (end-to-end build only)")
set(_zorvel_join_extra "")
set(_zorvel_join_deps "")
if(ZORVEL_E2E_FILL_PROFILE)
  set(_zorvel_join_extra --profile "${ZORVEL_E2E_FILL_PROFILE}")
  set(_zorvel_join_deps "${ZORVEL_E2E_FILL_PROFILE}")
endif()
add_custom_command(OUTPUT "${ZORVEL_FILL_BUNDLE}"
  COMMAND "${NODE_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/web/fill/join.mjs" "${ZORVEL_FILL_BUNDLE}" ${_zorvel_join_extra}
  DEPENDS ${ZORVEL_FILL_MODULES} "${CMAKE_SOURCE_DIR}/web/fill/join.mjs" ${_zorvel_join_deps}
  COMMENT "joining the fill bundle")
add_custom_target(zorvel_fill_bundle ALL DEPENDS "${ZORVEL_FILL_BUNDLE}")
zorvel_embed(ZORVEL_EMBED_SRC zorvel_fill_bundle_js "${ZORVEL_FILL_BUNDLE}")

# End-to-end builds only: a test script added to the fill world of employer tabs after the bundle,
# which drives the native side as the bundle's hook bridge does (tests/e2e/support/world-probe.js).
# The only embedded file a build may go without, so the code asks ZORVEL_HAS_E2E_WORLD_PROBE_JS.
set(ZORVEL_E2E_WORLD_PROBE "" CACHE FILEPATH "end-to-end builds only: a test script for the fill world of tabs")
if(ZORVEL_E2E_WORLD_PROBE)
  if(NOT EXISTS "${ZORVEL_E2E_WORLD_PROBE}")
    message(FATAL_ERROR "ZORVEL_E2E_WORLD_PROBE names no file: ${ZORVEL_E2E_WORLD_PROBE}")
  endif()
  zorvel_embed(ZORVEL_EMBED_SRC zorvel_e2e_world_probe_js "${ZORVEL_E2E_WORLD_PROBE}")
  add_compile_definitions(ZORVEL_HAS_E2E_WORLD_PROBE_JS=1)
endif()

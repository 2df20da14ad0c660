# Writes the one page: page.html with its style, its script and the module's script (the wasm
# inside it) in place of the @…@ marks. Run as cmake -DSOURCE_DIR=… -DMODULE=… -DPAGE=… -P.
file(READ ${SOURCE_DIR}/page.html page)
file(READ ${SOURCE_DIR}/page.css css)
file(READ ${SOURCE_DIR}/page.js page_js)
file(READ ${MODULE} module_js)
foreach(script page_js module_js)
  # A script in a page ends at the first "</script", wherever it stands.
  string(TOLOWER "${${script}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${script} holds \"</script\", which would end it in the page")
  endif()
endforeach()
string(REPLACE "@PAGE_CSS@" "${css}" page "${page}")
string(REPLACE "@PAGE_JS@" "${page_js}" page "${page}")
string(REPLACE "@MODULE_JS@" "${module_js}" page "${page}")
file(WRITE ${PAGE} "${page}")

# Assembles the page: index.html with its placeholders filled in, the style
# and the scripts as text, the module and the bundled example as base64, so
# that the page fetches nothing (which a page opened from disk cannot do).
#   cmake -DTEMPLATE=index.html -DSTYLE_FILE=style.css -DSCRIPT_FILE=app.js
#         -DWORKER_FILE=worker.js -DCORE_FILE=core.wasm -DEXAMPLE_FILE=example.txt
#         -DBASE64=/usr/bin/base64 -DOUTPUT=page/index.html -P page.cmake

# A file's text as it goes inside its element, without its last line end
# (the placeholder's line has one). A closing tag in it would end the element
# early, and a comment's opener puts a script into a state where it may not
# end at its own closing tag: either stops the build.
function(read_embedded variable file closing)
  file(READ ${file} text)
  string(TOLOWER "${text}" lower)
  foreach(breaker "</${closing}" "<!--")
    string(FIND "${lower}" "${breaker}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} holds ${breaker}, which would break the page")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(read_base64 variable file)
  execute_process(COMMAND ${BASE64} -w0 ${file} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "base64 ${file} failed: ${status}")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

read_embedded(STYLE ${STYLE_FILE} style)
read_embedded(SCRIPT ${SCRIPT_FILE} script)
read_embedded(WORKER ${WORKER_FILE} script)
read_base64(CORE_BASE64 ${CORE_FILE})
read_base64(EXAMPLE_BASE64 ${EXAMPLE_FILE})

# @NAME@ only, so that the scripts' own text is left as it is; the values
# are put in as they are, never read again for placeholders.
file(READ ${TEMPLATE} page)
string(CONFIGURE "${page}" page @ONLY)
# Written whole or not at all: a build stopped halfway leaves no page that
# looks finished.
file(WRITE ${OUTPUT}.new "${page}")
file(RENAME ${OUTPUT}.new ${OUTPUT})

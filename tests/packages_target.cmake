# The packages target on a build tree: after `rm -rf build/packages` it writes every package again,
# and run once more it writes nothing. Variables: BUILD (the build tree), NAME (the problem's name).
function(build_packages out)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target packages
                  OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the packages target failed:\n${said}")
  endif()
  set(${out} "${said}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${BUILD}/packages)
build_packages(said)
foreach(file kattis/${NAME}/problem.yaml kattis/${NAME}.zip cms/${NAME}/task.yaml cms/${NAME}/check/checker
             polygon/${NAME}/problem.xml polygon/${NAME}/files/cms_conf.py)
  if(NOT EXISTS ${BUILD}/packages/${file})
    message(FATAL_ERROR "after build/packages was removed, the target did not write ${file}:\n${said}")
  endif()
endforeach()
build_packages(said)
if(said MATCHES "mkpackages: wrote")
  message(FATAL_ERROR "the target wrote the packages again although nothing had changed:\n${said}")
endif()

# cmake -DIN=FILE -DOUT=FILE.gz -P GzipFile.cmake: gzip at the best ratio,
# without a name or time stamp, so that a rebuild makes the same bytes.
execute_process(COMMAND gzip -9n -c "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "gzip ${IN} failed: ${status}")
endif()

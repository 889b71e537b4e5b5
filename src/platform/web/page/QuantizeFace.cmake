# cmake -DPNGQUANT=tool -DIN=face.png -DOUT=face.png -P QuantizeFace.cmake: the face as a
# palette of at most 256 colours without dithering, when that stays within quality 90 of
# pngquant's scale (it refuses otherwise), else the face as it is.
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${PNGQUANT}" --quality=90-100 --speed 1 --nofs --strip --force
  --output "${OUT}" "${IN}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
if(failed)
  message(STATUS "${IN}: kept as it is (pngquant: ${failed})")
  configure_file("${IN}" "${OUT}" COPYONLY)
endif()

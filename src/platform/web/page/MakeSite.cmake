# cmake -DSITE=dir -DPAGE=dir -DPROGRAM=name -P MakeSite.cmake: copies the page's files
# into the site and writes its service worker with the list of files to keep offline and a
# cache name made from their contents.
foreach(file index.html access.js manifest.webmanifest icon-192.png icon-512.png)
  configure_file("${PAGE}/${file}" "${SITE}/${file}" COPYONLY)
endforeach()
set(files index.html access.js manifest.webmanifest icon-192.png icon-512.png ${PROGRAM}.js
  ${PROGRAM}.wasm ${PROGRAM}.data)
set(hashes "")
set(list "\"./\"")
foreach(file ${files})
  file(SHA256 "${SITE}/${file}" hash)
  string(APPEND hashes "${hash}")
  string(APPEND list ", \"${file}\"")
endforeach()
string(SHA256 build_hash "${hashes}")
string(SUBSTRING "${build_hash}" 0 16 BUILD_ID)
set(FILES "${list}")
configure_file("${PAGE}/sw.js.in" "${SITE}/sw.js" @ONLY)

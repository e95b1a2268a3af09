# The folders of the program are its layers, read from the bottom up; a file includes only
# headers of its own folder and of folders below it. Run by ctest (test_layers):
#   cmake -DROOT=<source folder> -P cmake/CheckLayers.cmake
# Fails naming every include that reaches up (or across, into another folder of its layer).

# Folder and layer, bottom first. Folders of one layer do not include each other.
set(layers
  "platform=0"
  "platform/fake=1"
  "platform/qt=1"
  "data=2"
  "settings=3"
  "media=4"
  "draw=5"
  "screen=6"
  "settings/ui=7"
  "media/ui=7"
  "draw/ui=7"
  "app=8")

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: pass -DROOT=<source folder>")
endif()

set(folders "")
foreach(entry IN LISTS layers)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 folder)
  list(GET pair 1 rank)
  set(rank_${folder} ${rank})
  list(APPEND folders ${folder})
endforeach()

set(problems "")
set(checked 0)
foreach(folder IN LISTS folders)
  file(GLOB sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
      get_filename_component(target "${header}" DIRECTORY)
      if(target STREQUAL "" OR target STREQUAL folder)
        continue()
      endif()
      if(NOT DEFINED rank_${target})
        # Not a folder of the program (a generated header, tools/, tests/).
        string(REGEX MATCH "^(platform|data|settings|media|draw|screen|app)(/|$)" layered
               "${target}")
        if(layered)
          list(APPEND problems "${source}: includes ${header} from ${target}/, which is no layer")
        endif()
        continue()
      endif()
      if(NOT rank_${target} LESS rank_${folder})
        list(APPEND problems
             "${source}: includes ${header}: ${target}/ is not below ${folder}/")
      endif()
    endforeach()
  endforeach()
  # A folder of the program that the table leaves out would escape the check.
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/${folder}/*")
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${ROOT}/${child}")
      file(GLOB code "${ROOT}/${child}/*.h" "${ROOT}/${child}/*.cpp")
      if(code AND NOT DEFINED rank_${child})
        list(APPEND problems "${child}/ holds code but has no layer in cmake/CheckLayers.cmake")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Includes that break the layers (bottom to top: ${folders}):\n  ${text}")
endif()
message(STATUS "Layers kept: ${checked} files of ${folders}")

# Writes Uninstall.txt into a program folder: every file the build put there, then its folders,
# deepest first, so that each folder is empty by the time it is removed. Run with
#   cmake -DPROGRAM_DIR=<folder> -P WriteUninstallList.cmake
# What the user makes while using the program (settings, the task list, converted files,
# snapshots, a staged update) is not listed: those files stay, and so do the folders holding them.
cmake_minimum_required(VERSION 3.25)
if(NOT PROGRAM_DIR)
  message(FATAL_ERROR "PROGRAM_DIR is not set")
endif()
set(user_files Setup.ini User.ini Update.dat Tasks.json Tasks.json.broken Watched.json Uninstall.txt)
set(user_folders Output Snapshot Merge Update)

file(GLOB_RECURSE files RELATIVE ${PROGRAM_DIR} LIST_DIRECTORIES false ${PROGRAM_DIR}/*)
file(GLOB_RECURSE dirs RELATIVE ${PROGRAM_DIR} LIST_DIRECTORIES true ${PROGRAM_DIR}/*)
list(REMOVE_ITEM dirs ${files})
set(lines "Crelvin Uninstall")
list(SORT files)
foreach(f IN LISTS files)
  string(REGEX MATCH "^[^/]+" top "${f}")
  if(f IN_LIST user_files OR top IN_LIST user_folders OR f STREQUAL "Uninstall")
    continue()
  endif()
  list(APPEND lines "${f}")
endforeach()
# The list and the uninstaller itself go last among the files.
list(APPEND lines "Uninstall.txt" "Uninstall")
# Deepest folders first; the user's folders only when they are empty.
list(SORT dirs)
list(REVERSE dirs)
foreach(d IN LISTS dirs)
  string(REGEX MATCH "^[^/]+" top "${d}")
  if(top IN_LIST user_folders AND NOT d STREQUAL top)
    continue()
  endif()
  list(APPEND lines "<DIR>${d}")
endforeach()
# Finally the program folder, which goes only when nothing else is left in it.
list(APPEND lines "<SDIR>.")
list(JOIN lines "\n" text)
file(WRITE ${PROGRAM_DIR}/Uninstall.txt.tmp "${text}\n")
file(RENAME ${PROGRAM_DIR}/Uninstall.txt.tmp ${PROGRAM_DIR}/Uninstall.txt)

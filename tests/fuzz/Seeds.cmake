# Writes the fuzz seeds: cmake -DSEEDS=dir -DFORMAT_DAT=file -P Seeds.cmake
foreach(t format_dat ini profile_text cli)
  file(REMOVE_RECURSE ${SEEDS}/${t})
  file(MAKE_DIRECTORY ${SEEDS}/${t})
endforeach()

# format.dat: the shipped file, its first records, and the smallest files that end at once.
file(READ ${FORMAT_DAT} dat)
file(WRITE ${SEEDS}/format_dat/shipped.dat "${dat}")
string(FIND "${dat}" "</Profile>" first_end)
string(FIND "${dat}" "<Profile " first_start)
if(first_end GREATER 0)
  math(EXPR cut "${first_end} + 11")
  string(SUBSTRING "${dat}" 0 ${cut} head)
  file(WRITE ${SEEDS}/format_dat/one_record.dat "${head}\n</Product>\n")
  # Two categories stored in falling order: the sort puts 5 first, and 7 becomes 2.
  math(EXPR record_length "${first_end} - ${first_start}")
  string(SUBSTRING "${dat}" ${first_start} ${record_length} record)
  string(REGEX REPLACE "categoryid=\"[0-9]+\"" "categoryid=\"7\"" seven "${record}")
  string(REGEX REPLACE "categoryid=\"[0-9]+\"" "categoryid=\"5\"" five "${record}")
  file(WRITE ${SEEDS}/format_dat/falling_categories.dat
    "<Product>\n  ${seven}</Profile>\n  ${five}</Profile>\n</Product>\n")
  string(SUBSTRING "${dat}" ${first_start} -1 tail)
  file(WRITE ${SEEDS}/format_dat/cut_short.dat "x\n${tail}")
endif()
file(WRITE ${SEEDS}/format_dat/empty_table.dat "<Products>\r\n</Product>\r\n")

# INI files as the program writes them, and some it only reads.
file(WRITE ${SEEDS}/ini/setup.ini
  "[Setup]\nOutputDir=/home/user/Videos\nSnapshot_count=3\nThreadMode=3\nClipMode=1\n"
  "Date=2010-02-02\n\n[ProFiles]\nDefault=12\nRecent_1=12\nRecent_2=-1\n\n[LastClick]\nRoot=R1\nSubitem=4\n")
file(WRITE ${SEEDS}/ini/user.ini
  "[Save_1]\nIndex=3\nName=My profile\ncategoryid=4\nWidth=320\nHeight=240\nFrame_Rate=29,97\n"
  "Video_Bitrate=768000\nAudioEncoder=aac\nVideoEncoder=\n")
file(WRITE ${SEEDS}/ini/odd.ini "; comment\r\n[ Setup ]\r\n key = value = more\r\n[]\r\n=x\r\n[Setup\r\nThreadMode=99999999999\r\n")

# Profile texts: lists, numbers, frame rates (one text a line: the target splits at line breaks).
file(WRITE ${SEEDS}/profile_text/lists.txt
  "320*240,640*480,Keep Original\n25 fps,29.97 fps\n128 kbps,12.2 kbps,\n\"a \"\"quoted\"\" item\",x\n1 Channel Mono,2 Channels Stereo,6 Channels\n")
file(WRITE ${SEEDS}/profile_text/numbers.txt "2147483647\n-2147483648\n 42 \n29,97\n1e308\n0.125\n-0.005\nnan\n")

# Command lines: one argument a line.
function(cli_seed name)
  file(WRITE ${SEEDS}/cli/${name}.args "")
  set(i 0)
  foreach(a IN LISTS ARGN)
    if(i GREATER 0)
      file(APPEND ${SEEDS}/cli/${name}.args "\n")
    endif()
    file(APPEND ${SEEDS}/cli/${name}.args "${a}")
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()
cli_seed(all --profile "DivX Video (*.avi)" --output /tmp/out --size 320x240 --video-bitrate 500
         --audio-bitrate 96 --clip 0.2 01:02:03.250 --clip-mode speed --crop 0 0 160 90
         --effect Brightness=-120 --effect saturation=-255 --dry-run -- --b.mp4)
cli_seed(times --clip 02:03 1:00:00.5 --settings /tmp --list-profiles --help a.mp4)
file(WRITE ${SEEDS}/stamp "")

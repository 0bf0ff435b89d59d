# cmake -DSOURCE=DIR -DOUT=DIR -DOGGENC=PROGRAM -P compress-sounds.cmake: every WAV of SOURCE
# as an Ogg Vorbis file of the same name in OUT (quality 4: about 128 kbit/s for stereo music).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(GLOB waves ${SOURCE}/*.wav)
foreach(wave ${waves})
  get_filename_component(name ${wave} NAME_WE)
  execute_process(COMMAND ${OGGENC} --quiet -q 4 -o ${OUT}/${name}.ogg ${wave} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "oggenc failed on ${wave}")
  endif()
endforeach()
file(TOUCH ${OUT}/.generated)

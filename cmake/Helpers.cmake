# A room's sources are the .cpp files of its folder; helpers dropping a file in a room
# need not touch the build.
function(qm_room_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

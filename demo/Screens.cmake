# Draws the demo screenshots as GIFs. The generator leaves one .screen file per picture in
# share/Screens naming two colours; each becomes <name>.gif and the .screen file goes.
if(NOT CONVERT)
    message(FATAL_ERROR "ImageMagick's convert is needed for the demo screenshots")
endif()
file(GLOB screens "${DISC}/share/Screens/*.screen")
foreach(screen IN LISTS screens)
    file(READ "${screen}" colours)
    string(STRIP "${colours}" colours)
    separate_arguments(colours UNIX_COMMAND "${colours}")
    list(GET colours 0 top)
    list(GET colours 1 bottom)
    get_filename_component(name "${screen}" NAME_WE)
    execute_process(
        COMMAND "${CONVERT}" -size 320x200 "gradient:${top}-${bottom}"
                -fill white -draw "rectangle 20,20 300,40"
                -fill "${top}" -draw "rectangle 20,60 140,180"
                -fill "${bottom}" -draw "circle 230,120 230,170"
                -colors 64 "GIF:${DISC}/share/Screens/${name}.gif"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "convert failed for ${name}")
    endif()
    file(REMOVE "${screen}")
endforeach()

# The result windows: table builders without a display, the windows offscreen.
foreach(header inventorytables impacttables matrixpages)
  kavla_add_test(test_${header} test_${header}.cpp LIBS kavla_calc)
endforeach()
if(TARGET kavla_calc_ui)
  kavla_add_test(test_resultwindows test_resultwindows.cpp WIDGETS LIBS kavla_calc_ui kavla_widget_test_main)
endif()

# The result windows: table builders without a display, the windows offscreen.
foreach(header inventorytables impacttables matrixpages)
  kavla_add_test(test_${header} test_${header}.cpp LIBS kavla_calc)
endforeach()

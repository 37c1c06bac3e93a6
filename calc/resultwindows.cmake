# The result windows: the window-free table builders join kavla_calc; the windows make
# kavla_calc_ui.
target_sources(kavla_calc PRIVATE
  inventorytables.cpp
  impacttables.cpp
  matrixpages.cpp
)
if(KAVLA_BUILD_UI AND TARGET kavla_toolkit_ui)
  add_library(kavla_calc_ui STATIC
    detail/resultwidgets.cpp
    inventoryresultsform.cpp
    impactresultsform.cpp
    familyselection.cpp
  )
  set_target_properties(kavla_calc_ui PROPERTIES AUTOMOC ON)
  target_link_libraries(kavla_calc_ui PUBLIC kavla_calc kavla_toolkit_ui)
endif()

# The result windows: the window-free table builders join kavla_calc; the windows make
# kavla_calc_ui.
target_sources(kavla_calc PRIVATE
  inventorytables.cpp
  impacttables.cpp
  matrixpages.cpp
)

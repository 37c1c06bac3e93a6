# kavla_metainfo: the meta-information records and the ILCD data-set references, built on
# their own until the model library takes them in.
add_library(kavla_metainfo STATIC
  ${CMAKE_CURRENT_LIST_DIR}/metainfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ilcdreference.cpp
)
target_link_libraries(kavla_metainfo PUBLIC kavla_toolkit)

# Tests of the meta-information records and the ILCD data-set references.
kavla_add_test(test_metainfo ${CMAKE_CURRENT_LIST_DIR}/test_metainfo.cpp LIBS kavla_metainfo)
kavla_add_test(test_ilcdreference ${CMAKE_CURRENT_LIST_DIR}/test_ilcdreference.cpp LIBS kavla_metainfo)

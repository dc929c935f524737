# Parsers of client/util: .SLB directories, .CMP files with every decoder,
# and Huffman-coded packets.
vorantis_fuzz(fuzz_slb_directory SOURCES ${CMAKE_CURRENT_LIST_DIR}/slb_directory_fuzz.cpp
              DEPS client_util SEEDS util_seeds slb)
vorantis_fuzz(fuzz_cmp_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/cmp_file_fuzz.cpp
              DEPS client_util SEEDS util_seeds cmp)
vorantis_fuzz(fuzz_huff_packet SOURCES ${CMAKE_CURRENT_LIST_DIR}/huff_packet_fuzz.cpp
              DEPS client_util SEEDS util_seeds huff)

# The pod list: finding a pod by id beside a hash map, and the per-tick and
# per-frame walks over a full list.
vorantis_bench(pods_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/pods_bench.cpp DEPS client_sim asset_writers)

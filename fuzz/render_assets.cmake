# The client's 3D asset files: texture databases, meshes, octrees over a
# mesh and keyframe part files.
vorantis_fuzz(fuzz_tx3_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/tx3_file_fuzz.cpp
              DEPS client_render SEEDS meshtool seeds tx3)
vorantis_fuzz(fuzz_3db_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/mesh_3db_fuzz.cpp
              DEPS client_render SEEDS meshtool seeds 3db)
vorantis_fuzz(fuzz_oct_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/oct_file_fuzz.cpp
              DEPS client_render SEEDS meshtool seeds oct)
vorantis_fuzz(fuzz_keyframe_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/keyframe_file_fuzz.cpp
              DEPS client_render SEEDS meshtool seeds dat)
vorantis_fuzz(fuzz_pod_pose_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/pod_pose_file_fuzz.cpp
              DEPS client_sim SEEDS meshtool seeds pose)

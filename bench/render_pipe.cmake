# The render pipe: per-polygon cost of submit, classify, clip, project, file,
# sort and flush into a null back end beside a naive pipeline; dynamic
# lighting beside testing every light at every vertex.
vorantis_bench(render_pipe_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_pipe_bench.cpp
               DEPS client_render asset_writers)

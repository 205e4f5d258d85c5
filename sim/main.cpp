// sixths_simulate: many simulated players through the real game and kit (`sixths simulate` runs it).
#include <mpi.h>

#include <cstdlib>

#include <fmt/format.h>

int main(int argc, char** argv) {
  // Under mpirun the launcher sets the world size; a plain start runs without MPI at all.
  const bool underMpi = std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr;
  if (underMpi) MPI_Init(&argc, &argv);
  fmt::print(stderr, "sixths simulate: the simulator is not built yet ({} arguments ignored)\n", argc - 1);
  if (underMpi) MPI_Finalize();
  return 2;
}

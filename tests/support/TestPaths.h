// Folders the tests read: the fixtures in the source tree and the build folder with the program.
// They come from a source CMake generates, so that the compile commands of the tests hold no
// absolute path (ccache then hits from a clone in another folder).
#pragma once

namespace qv::test {

const char* fixturesDir();
const char* binaryDir();

} // namespace qv::test

#define QV_FIXTURES_DIR (::qv::test::fixturesDir())
#define QV_BINARY_DIR (::qv::test::binaryDir())

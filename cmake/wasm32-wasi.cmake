# Compiles for WebAssembly with Debian's clang, lld and wasi-libc: no
# other SDK. The core needs no C++ library, only the C one.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(VANTREL_WASM ON)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# WebAssembly 2.0's bulk memory (memory.copy and memory.fill in place of
# the C library's loops) and sign extension, which every current browser
# and Node run: a module a fiftieth smaller, the same arithmetic.
set(WASM_FEATURES "-mbulk-memory -msign-ext")
set(CMAKE_C_FLAGS_INIT "${WASM_FEATURES}")
set(CMAKE_CXX_FLAGS_INIT "${WASM_FEATURES}")
# When it optimises, clang runs binaryen's wasm-opt on what it links, but
# without those features, which it then refuses: the link does not
# optimise (-O0 after the build type's -Os), and cmake/web.cmake runs
# wasm-opt on the page's module with them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib++ ${WASM_FEATURES} -O0")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

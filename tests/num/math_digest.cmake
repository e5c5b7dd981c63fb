# The digest math_digest prints: the host, the 32-bit Windows build and the
# WebAssembly build must all give this one.
set(MATH_DIGEST 28d48c66ab66d223)

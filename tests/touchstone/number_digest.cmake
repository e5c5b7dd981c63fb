# The digest number_digest prints: the host, the 32-bit Windows build and
# the WebAssembly build must all give this one.
set(NUMBER_DIGEST 94feef6cbf38ace1)

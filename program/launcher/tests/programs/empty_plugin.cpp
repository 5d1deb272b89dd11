// A library with neither entry point.

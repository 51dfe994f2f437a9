"""Python bindings of the managed document-processing and graphics libraries."""

multi =
    one
    two

// sheet (being written)

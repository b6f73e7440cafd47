"""Interface template builders, one module per group of screens."""

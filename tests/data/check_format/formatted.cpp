// Returns its argument unchanged, with each brace on its own line.
int formatted(int x)
{
    return x;
}

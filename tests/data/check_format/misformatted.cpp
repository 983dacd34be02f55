// Returns its argument unchanged, written on one line with uneven spacing.
int  misformatted ( int x ) { return x; }

/* Counts i upward in a while loop that has no exit. */
int i = 0; while (1) i++;

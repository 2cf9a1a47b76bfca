/* Declares int x followed by the non-standard suffix @ 4096. */
int x @ 4096;

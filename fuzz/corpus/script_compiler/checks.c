/* Stores one into c[4], through address 1234, and through the null pointer p. */
char c[4]; c[4] = 1; *(int*)1234 = 1; int *p = 0; *p = 1;

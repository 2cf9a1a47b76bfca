/* Declares char and int arrays with the negative sizes ~31, -2 and -4. */
int f(void) { char t[~31] = "abc"; int v[-2] = {1}; return t[0]; }
char g[-4] = "abc";

/* out is declared variadic, then with a fixed int parameter, then defined twice, and is finally
   called with "%d" and 1. */
int out(char *format, ...);
int out(char *format, int a);
int out(char *format, ...) { return 0; }
int out(char *format, ...) { { } }
out("%d", 1);

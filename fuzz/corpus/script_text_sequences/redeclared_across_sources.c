/* Names from this text are redeclared in later texts with other linkage, parameter types or
   bodies. The last text declares out twice and calls it with shared and half(8). */
int shared = 1; static int mine = 2; int half(int a); int later(int a);
%%
int half(int a) { return a / 2; } static int shared = 5; int later(double a) { return (int)a; }
%%
int mine = 3; int half(int a) { return a; } int out(char *format, ...) { return 0; }
%%
int out(char *format, ...); int out(char *format, ...); out("%d %d", shared, half(8));

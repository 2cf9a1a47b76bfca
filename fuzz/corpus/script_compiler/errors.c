/* Gives four initialisers for three ints, calls f with one argument, and uses a stray break and
   goto. */
int a[3] = {1, 2, 3, 4};
extern int x;
int f(int a, int b) { return a; }
f(1);
break;
int g() { goto nowhere; }

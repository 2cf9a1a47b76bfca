/* Gathers malformed declarations, initialisers, casts and operand mixes, such as a typedef name
   reused as a variable and struct L holding itself. */
typedef int T; int T; int f(static int a); int g(int b, auto char *p);
struct A; struct B { struct A a; }; struct L { struct L inner; };
int (5); int *5; int n = sizeof(int 5); n = (char ;) 1;
int a[3] = "ab"; int m[2][3] = {"ab"}; struct S { int n; int m[]; }; int k; struct S s = {1, {2}};
int h(void) { int x; static int *q = &x; return 0; } char *pc = &k; static int *pi = "ab";
int c; char ca[4]; int *ip; char *r; r = c ? ca : ip; ip = c; x = "ab" * "cd"; k = s + 1; typedef int (*fn)(void); k = (*(fn)64)();

/* Calls add and one through casts and a typedef; by C rules this prints 5 9 1 2. */
int add(int a, int b) { return a + b; }
int one(void) { return 1; }
typedef int (*binop)(int, int);
int (*f)(int, int);
f = (int (*)(int, int))add;
out("%d %d %d %d", ((int (*)(int, int))add)(2, 3), f(4, 5), ((int (*)(void))one)(), ((binop)add)(1, 1));
out("%d", ((int (*(*)(void))(int))0) == 0);

/* Typedefs n as struct S and declares r with it, then repeats the typedef; main calls r(1). */
typedef struct S { int m; } n;
n r;
typedef struct S { int m; } n;
int main(void) {
    r(1);
    return 0;
}

/* Typedefs n as an int pointer and declares r with it, then typedefs n as int; main calls (*r)(1). */
typedef int *n;
n r;
typedef int n;
int main(void) {
    (*r)(1);
    return 0;
}

/* Typedefs n as double and declares r with it, then repeats the typedef; main reads n.m. */
typedef double n;
n r;
typedef double n;
int main(void) {
    n.m;
    return 0;
}

/* Typedefs n as double and declares r with it, then declares extern int n; main calls r(1). */
typedef double n;
n r;
extern int n;
int main(void) {
    r(1);
    return 0;
}

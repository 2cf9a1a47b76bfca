/* Typedefs n as int[4] and declares r with it, then declares double n; main takes &r. */
typedef int n[4];
n r;
double n;
int main(void) {
    &r;
    return 0;
}

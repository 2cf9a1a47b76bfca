/* Typedefs n as int and sets r to 1, then defines the enum tag n; main reads r->m. */
typedef int n;
n r = 1;
enum n { A };
int main(void) {
    r->m;
    return 0;
}

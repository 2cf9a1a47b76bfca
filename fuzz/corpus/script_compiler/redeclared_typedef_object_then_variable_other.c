/* Typedefs n as int and sets r to 1, then declares double n; main calls (*r)(1). */
typedef int n;
n r = 1;
double n;
int main(void) {
    (*r)(1);
    return 0;
}

/* Int n, addressed by r, sits beside an enumeration tag n with one enumerator A; main subscripts
   n. */
int n;
int *r = &n;
enum n { A };
int main(void) {
    n[1];
    return 0;
}

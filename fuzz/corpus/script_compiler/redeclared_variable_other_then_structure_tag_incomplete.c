/* Double n, addressed by r, sits beside an incomplete structure tag also named n; main reads
   member m of n. */
double n;
double *r = &n;
struct n;
int main(void) {
    n.m;
    return 0;
}

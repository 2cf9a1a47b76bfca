/* Double n, addressed by r, sits beside a structure tag also named n; tags have their own
   namespace in C. main takes sizeof n. */
double n;
double *r = &n;
struct n { int m; };
int main(void) {
    sizeof n;
    return 0;
}
